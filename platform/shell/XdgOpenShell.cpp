#include "platform/shell/XdgOpenShell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

bool XdgOpenShell::OpenUrl(WindowHandle, const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  // The handler gets a clean signal state whatever this GUI thread blocks or ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(url.c_str()), nullptr};

  // xdg-open may live as long as the browser it starts. A short-lived middle
  // process starts it and exits at once, so that it is init's child, reaped
  // there, and this process neither waits for it nor keeps a zombie.
  bool started = false;
  const pid_t middle = fork();
  if (middle == 0) {
    pid_t handler;
    _exit(posix_spawnp(&handler, program, &actions, &attributes, argv, environ) == 0 ? 0 : 1);
  }
  if (middle > 0) {
    int status = 0;
    pid_t reaped;
    do {
      reaped = waitpid(middle, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    started = reaped == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace platform
