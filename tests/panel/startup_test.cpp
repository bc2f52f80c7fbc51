// Start-up: the record stored on the main window, the logo, the tables of functions.
#include <fstream>

#include "control_tags.h"
#include "panel/program_table.h"
#include "panel/tavrin2.h"
#include "panel_fixture.h"
#include "platform/runtime/error.h"
#include "platform/runtime/main_routine.h"

namespace panel_test {
namespace {

// Checks the record that start() leaves on the main window. Its five settings fields come after
// one field per control tag, and no field is kept for the logo picture.
TEST_F(PanelTest, StartUpStoresTheDefaultsAndTheWindowsHandleButNotThePicture) {
  const gfx::Handle main = start();
  EXPECT_GT(main, 0);
  // With the line above, the handle must lie strictly between 0 and 1, so it is a fractional
  // value, not a whole one.
  EXPECT_LT(main, 1);
  // A result list that holds only the window's handle gives exit status 0.
  EXPECT_EQ(rt::exitStatusFrom({NumArray::scalar(main)}), 0);

  const NumArray record = handles();
  EXPECT_EQ(record.field("output").toDouble(), main);
  EXPECT_EQ(record.field("Fs_").toDouble(), 4096);
  EXPECT_TRUE(record.field("verbosity_").textEquals("Low"));
  EXPECT_TRUE(record.field("source1_").textEquals("Pink noise bursts"));
  EXPECT_TRUE(record.field("linlog_").textEquals("Linear"));
  EXPECT_FALSE(record.hasField("olvennlogo"));
  // The streamed tag names the control whose field is missing.
  for (const ControlTag& c : kControlTags) EXPECT_TRUE(record.hasField(c.tag)) << c.tag;
  const std::vector<std::string> names = record.fieldNames();
  // This needs at least five field names; the control-tag fields make more than that. The five
  // settings must come last, in the order listed.
  const std::vector<std::string> last5(names.end() - 5, names.end());
  EXPECT_EQ(last5,
            (std::vector<std::string>{"output", "Fs_", "verbosity_", "source1_", "linlog_"}));

  // Shown, with the logo drawn into the axes tagged logo, which is then hidden.
  const json w = model()["windows"][0];
  EXPECT_EQ(w["visible"], true);
  EXPECT_EQ(w["controls"].size(), 44u);
  ASSERT_EQ(w["axes"].size(), 1u);
  // The one set of axes is the control tagged logo. It is hidden even though it holds the one
  // picture.
  EXPECT_EQ(w["axes"][0]["handle"].get<double>(), control("logo"));
  EXPECT_EQ(w["axes"][0]["visible"], false);
  ASSERT_EQ(w["axes"][0]["images"].size(), 1u);
  EXPECT_EQ(w["axes"][0]["images"][0]["picture"], true);
  EXPECT_EQ(gfx::getProperty(main, "Units").toUtf8(), "pixels");
}

TEST_F(PanelTest, TheLayoutMatchesTheStoredDefaultsAndShowsWhatTheFirstItemsShow) {
  start();
  // The popup Value is 1-based: item 3 of the Fs list is 4096, the same rate that start-up stores
  // as Fs_.
  EXPECT_EQ(gfx::getProperty(control("Fs"), "Value").toDouble(), 3);
  EXPECT_EQ(gfx::getProperty(control("Fs"), "String").cellAt(3).toUtf8(), "4096");
  EXPECT_EQ(gfx::getProperty(control("source1"), "String").cellAt(2).toUtf8(), "User wave file");
  // Four controls start hidden and four start shown; the streamed name shows which one differs.
  for (const char* hidden : {"user_input", "pathout", "gain1", "playbackgaintxt"}) {
    EXPECT_FALSE(visible(hidden)) << hidden;
  }
  for (const char* shown : {"lenburst", "lenbursttext", "f01", "run1"}) {
    EXPECT_TRUE(visible(shown)) << shown;
  }
  EXPECT_EQ(gfx::getProperty(window, "Resize").toUtf8(), "off") << "the panel has a fixed size";
}

TEST_F(PanelTest, AStartUpWithTheWordsVisibleOffKeepsTheWindowHidden) {
  // Extra arguments come as name/value pairs. visible/off keeps the window unshown, while the
  // record is still stored as usual.
  start({NumArray::text("visible"), NumArray::text("off")});
  EXPECT_FALSE(gfx::getProperty(window, "Visible").textEquals("on"));
  EXPECT_EQ(handles().field("Fs_").toDouble(), 4096);
  // Starting again reuses the window: the record is kept, the start-up handler resets the
  // stored settings to their defaults.
  choose("Fs", 7);
  EXPECT_EQ(handles().field("Fs_").toDouble(), 48000);
  // The pairs are applied in order, so the later visible/on wins and the window ends up shown.
  const gfx::Handle again = start({NumArray::text("visible"), NumArray::text("off"),
                                   NumArray::text("visible"), NumArray::text("on")});
  EXPECT_EQ(again, window);
  EXPECT_TRUE(gfx::getProperty(window, "Visible").textEquals("on"));
  EXPECT_EQ(handles().field("Fs_").toDouble(), 4096);
  EXPECT_EQ(model()["windows"].size(), 1u);
}

TEST_F(PanelTest, AMissingLogoEndsTheStartUpAfterTheDefaultsWereStored) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tavrin-panel-nologo-" + std::to_string(getpid()));
  // Only the figure file is copied into a fresh folder named after the process id. That folder
  // becomes the working folder, so the logo picture cannot be found.
  std::filesystem::create_directories(scratch);
  std::filesystem::copy_file("tavrin2.fig", scratch / "tavrin2.fig",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::current_path(scratch);
  try {
    // One output is asked for and no inputs are given, as at a plain start.
    rt::callFunction("tavrin2", 1, {});
    ADD_FAILURE() << "the start-up went on without its logo";
  } catch (const rt::Error& error) {
    EXPECT_NE(error.message().find("olvennlogo2.jpg"), std::string::npos) << error.message();
    // The innermost frame comes first: the opening handler, then the main function that called it.
    ASSERT_GE(error.frames().size(), 2u);
    EXPECT_EQ(error.frames()[0].function, "tavrin2/tavrin2_OpeningFcn");
    EXPECT_EQ(error.frames()[0].line, 83);
    EXPECT_EQ(error.frames()[1].function, "tavrin2");
    EXPECT_EQ(error.frames()[1].line, 40);
  }
  // The failed start-up still leaves its window as the root's first child. That window holds the
  // defaults stored before the logo was loaded, and it stays unshown.
  const gfx::Handle main = gfx::rootObject().children.at(0);
  const NumArray record = fw::fetchHandles(main);
  EXPECT_EQ(record.field("output").toDouble(), main);
  EXPECT_TRUE(record.field("linlog_").textEquals("Linear"));
  EXPECT_FALSE(gfx::getProperty(main, "Visible").textEquals("on"));
  // The working folder goes back to the folder named by TAVRIN_SHARE_DIR, which later tests need,
  // before the scratch folder is removed.
  std::filesystem::current_path(std::getenv("TAVRIN_SHARE_DIR"));
  std::filesystem::remove_all(scratch);
}

// The local table holds two fixed handlers, then one create/event pair per control tag. 90 rows
// are 2 + 2 × 44, so tag i sits at rows 2 + 2i and 3 + 2i.
TEST(PanelTables, TheLocalTableHasTheHandlersInTagOrder) {
  const rt::LocalTable& table = panel::localTable();
  ASSERT_EQ(table.rows.size(), 90u);
  EXPECT_EQ(table.rows[0].name, "tavrin2_OpeningFcn");
  EXPECT_EQ(table.rows[0].inputs, -4);
  EXPECT_EQ(table.rows[0].outputs, 0);
  EXPECT_EQ(table.rows[1].name, "tavrin2_OutputFcn");
  EXPECT_EQ(table.rows[1].inputs, 3);
  EXPECT_EQ(table.rows[1].outputs, -1);
  for (size_t i = 0; i < kControlTags.size(); ++i) {
    const std::string& tag = kControlTags[i].tag;
    const rt::FunctionRow& create = table.rows[2 + 2 * i];
    const rt::FunctionRow& event = table.rows[3 + 2 * i];
    EXPECT_EQ(create.name, tag + "_CreateFcn");
    EXPECT_EQ(event.name, tag + "_Callback");
    // Only the create row's entry is checked for its name qualified by the main function.
    EXPECT_EQ(create.entry->name, "tavrin2/" + tag + "_CreateFcn");
    for (const rt::FunctionRow* row : {&create, &event}) {
      EXPECT_EQ(row->inputs, 3);
      EXPECT_EQ(row->outputs, 0);
      EXPECT_EQ(row->locals, nullptr);
    }
  }
  // The header lines fix where the last row's function and the first create handler begin.
  EXPECT_EQ(table.rows[89].entry->headerLine, 1030);
  EXPECT_EQ(table.rows[2].entry->headerLine, 118);
}

// Checks the program table's counts, fourteen known rows by position, and that every row name is
// distinct.
TEST(PanelTables, TheProgramTableHoldsTheProgramsFunctionsAtTheirRows) {
  const rt::ProgramDescriptor& d = panel::programDescriptor();
  ASSERT_EQ(d.functionCount, 43);
  EXPECT_EQ(d.fixedFirst, 1);
  EXPECT_EQ(d.globalCount, 0);
  EXPECT_EQ(d.searchFolderCount, 2);
  ASSERT_EQ(d.startStopCount, 45);
  struct Own {
    int row;
    const char* name;
    int inputs, outputs;
  } own[] = {{0, "tavrin2", -1, -1},     {4, "mivast1_pink2002f", 17, 0},
             {7, "biquad_res2f", 14, 5}, {8, "dbadd", 2, 1},
             {9, "etc", 1, 1},           {10, "fastconv", 2, 1},
             {11, "fftplot", 4, 0},      {13, "pink", 2, 1},
             {15, "spectroplot", 8, 0},  {23, "conv_ola2", 3, 1},
             {24, "fft22", 3, 1},        {25, "truphase", 1, 1},
             {31, "climits1", 2, 1},     {34, "spectrogram", 4, 2}};
  for (const Own& o : own) {
    const rt::FunctionRow& row = d.functions[o.row];
    EXPECT_EQ(row.name, o.name);
    EXPECT_EQ(row.inputs, o.inputs) << o.name;
    EXPECT_EQ(row.outputs, o.outputs) << o.name;
    // Only row 0, the main function, points at the local table of handlers; the listed helpers
    // have none.
    EXPECT_EQ(row.locals, o.row == 0 ? &panel::localTable() : nullptr) << o.name;
  }
  // Every row names a distinct function; rows with an entry declare its counts.
  std::set<std::string_view> names;
  for (int i = 0; i < d.functionCount; ++i) {
    // insert returns false for a name already seen, which fails the check and streams the
    // duplicate.
    EXPECT_TRUE(names.insert(d.functions[i].name).second) << d.functions[i].name;
    // Rows without an entry are checked only for a distinct name.
    if (const rt::Declaration* entry = d.functions[i].entry) {
      EXPECT_EQ(entry->inputs, d.functions[i].inputs) << d.functions[i].name;
      EXPECT_EQ(entry->outputs, d.functions[i].outputs) << d.functions[i].name;
    }
  }
  // The runtime's program table has the same 43 rows as the descriptor's functionCount.
  EXPECT_EQ(rt::programTable().size(), 43u);
}

}  // namespace
}  // namespace panel_test
