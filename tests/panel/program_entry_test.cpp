// The program as the operating system starts it, with the Qt front end on its offscreen
// platform: the main window opens with its logo, a run from the button ends with a key press,
// and the exit status is 0 once every window is closed; a start-up error gives status 1 and
// leaves the window on screen until it is closed; started from another folder, it finds its own
// files beside it.
#include "panel/program_entry.h"

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel/run_handler.h"
#include "panel_fixture.h"
#include "platform/runtime/program_files.h"

namespace panel_test {
namespace {

// Runs `steps` one after another from the event loop, `gap` ms apart, once the main window has
// been shown; the model's observer only schedules them.
class Script {
 public:
  explicit Script(std::vector<std::function<void()>> steps, int gap = 50)
      : steps_(std::move(steps)), gap_(gap) {
    id_ = gfx::subscribe([this](const gfx::Change& change) {
      if (started_ || change.aspect != "Visible") return;
      const gfx::Object* object = gfx::findObject(change.handle);
      if (object == nullptr || object->kind != gfx::ObjectKind::Figure || !object->visible) return;
      started_ = true;
      for (size_t i = 0; i < steps_.size(); ++i) {
        QTimer::singleShot(gap_ * static_cast<int>(i + 1), [this, i] { steps_[i](); });
      }
    });
  }
  ~Script() { gfx::unsubscribe(id_); }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

 private:
  std::vector<std::function<void()>> steps_;
  int gap_;
  int id_ = 0;
  bool started_ = false;
};

void closeEveryWindow() {
  const std::vector<gfx::Handle> windows = gfx::rootObject().children;
  for (gfx::Handle w : windows) gfx::closeWindow(w);
}

gfx::Handle mainWindow() {
  for (gfx::Handle w : gfx::rootObject().children) {
    if (gfx::findObject(w)->kind == gfx::ObjectKind::Figure && w > 0 && w < 1) return w;
  }
  return -1;
}

// Runs `run` (a press of the run button) while a key is pressed in every window every 20 ms: a
// key that comes while the run computes is ignored or goes to a figure, the first one that comes
// in the key-press wait at the run's end lets the run return.
void pressingKeys(const std::function<void()>& run) {
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      QCoreApplication::postEvent(
          window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    }
  });
  keys.start(20);
  run();
}

int runProgram(std::vector<std::string> words) {
  words.insert(words.begin(), "tavrin2");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return panel::programEntry(static_cast<int>(words.size()), argv.data());
}

class ProgramEntry : public PanelTest {};

TEST_F(ProgramEntry, ARunFromTheButtonEndsWithAKeyAndClosingEveryWindowGivesStatusZero) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("tavrin-entry-" + std::to_string(getpid()));
  std::filesystem::create_directories(out);
  panel::replaceEngineForTests(nullptr);
  bool logoShown = false;
  std::vector<double> figures;
  auto control = [](const char* tag) {
    return fw::fetchHandles(mainWindow()).field(tag).toDouble();
  };
  Script script({
      [&] {
        const json w = model()["windows"][0];
        logoShown = w["visible"] == true && w["axes"][0]["images"][0]["picture"] == true;
        gfx::setProperty(control("save1"), "Value", 1);
        gfx::activateControl(control("save1"));
        gfx::setProperty(control("pathout"), "String", out.string());
        pressingKeys([&] { gfx::activateControl(control("run1")); });
        for (gfx::Handle w : gfx::rootObject().children) {
          const gfx::Object* window = gfx::findObject(w);
          if (window->kind != gfx::ObjectKind::Figure) continue;
          if (const auto number = window->as<gfx::FigureState>().number) {
            figures.push_back(static_cast<double>(*number));
          }
        }
        closeEveryWindow();
      },
  });
  EXPECT_EQ(runProgram({}), 0);
  EXPECT_TRUE(logoShown);
  EXPECT_EQ(figures, (std::vector<double>{100, 105, 106, 107, 110, 129}));
  EXPECT_TRUE(std::filesystem::exists(out / "res1_and_2_out.wav"));
  EXPECT_NE(console().find("Fs = 4096"), std::string::npos);
  std::filesystem::remove_all(out);
}

TEST_F(ProgramEntry, AStartUpErrorGivesStatusOneAndTheWindowStaysOnScreenUntilClosed) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tavrin-entry-nologo-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  std::filesystem::copy_file("tavrin2.fig", scratch / "tavrin2.fig",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::current_path(scratch);
  bool shown = false;
  Script script({[&] {
    shown = gfx::getProperty(mainWindow(), "Visible").textEquals("on");
    closeEveryWindow();
  }});
  EXPECT_EQ(runProgram({}), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(console().rfind("RuntimeError\nException!  File: tavrin2, Line: 83\n", 0), 0u)
      << console();
  EXPECT_NE(console().find("olvennlogo2.jpg"), std::string::npos);
  std::filesystem::current_path(std::getenv("TAVRIN_SHARE_DIR"));
  std::filesystem::remove_all(scratch);
}

// Started from a folder that holds none of the program's files: the layout file, the logo and
// the stored excerpt come from the program's data folder, while the output folder "." is the
// folder it was started from.
TEST_F(ProgramEntry, StartedFromAnotherFolderItFindsItsOwnFilesAndWritesWhereItWasStarted) {
  const std::filesystem::path start =
      std::filesystem::temp_directory_path() / ("tavrin-entry-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(start);
  std::filesystem::current_path(start);
  rt::setProgramDataFolder(std::getenv("TAVRIN_SHARE_DIR"));
  panel::replaceEngineForTests(nullptr);
  bool logoShown = false;
  auto control = [](const char* tag) {
    return fw::fetchHandles(mainWindow()).field(tag).toDouble();
  };
  Script script({[&] {
    logoShown = model()["windows"][0]["axes"][0]["images"][0]["picture"] == true;
    gfx::setProperty(control("source1"), "Value", 3);  // "Drum solo"
    gfx::activateControl(control("source1"));
    gfx::setProperty(control("save1"), "Value", 1);
    gfx::activateControl(control("save1"));
    pressingKeys([&] { gfx::activateControl(control("run1")); });
    closeEveryWindow();
  }});
  const int status = runProgram({});
  rt::setProgramDataFolder({});
  std::filesystem::current_path(std::getenv("TAVRIN_SHARE_DIR"));

  EXPECT_EQ(status, 0) << console();
  EXPECT_TRUE(logoShown);
  EXPECT_EQ(console().find("Exception!"), std::string::npos) << console();
  for (const char* written : {"res1out.wav", "res2out.wav", "input.wav", "res1_and_2_out.wav"}) {
    EXPECT_TRUE(std::filesystem::exists(start / written)) << written;
  }
  std::filesystem::remove_all(start);
}

}  // namespace
}  // namespace panel_test
