// An Xvfb server of one's own for as long as this object lives: a screen of 1920x1080 pixels at 24
// bits, no window manager, no TCP. The server also ends when the process that started it is
// killed.
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace bench_runs {

class VirtualDisplay {
 public:
  VirtualDisplay() {
    int channel[2];
    if (pipe(channel) != 0) {
      problem_ = "no pipe to Xvfb";
      return;
    }
    server_ = fork();
    if (server_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(channel[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(channel[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    // The server writes its display number once it takes clients.
    std::string number;
    char c = 0;
    while (server_ > 0 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (!number.empty()) {
      name_ = ":" + number;
      return;
    }
    int status = 0;
    if (server_ > 0) waitpid(server_, &status, 0);
    server_ = -1;
    problem_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "Xvfb is missing (package xvfb; scripts/setup installs it)"
                   : "Xvfb did not start";
  }
  ~VirtualDisplay() {
    // A child process that ends through exit() runs this too: the server is not its own.
    if (server_ <= 0 || getpid() != owner_) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start (then problem() says why).
  const std::string& name() const { return name_; }
  const std::string& problem() const { return problem_; }

 private:
  pid_t owner_ = getpid();
  pid_t server_ = -1;
  std::string name_, problem_;
};

}  // namespace bench_runs
