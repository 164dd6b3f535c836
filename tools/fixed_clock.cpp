// fixed_clock: runs a build-machine program with the wall clock stopped at
// SOURCE_DATE_EPOCH, so that a tool that stamps its output with the time of
// day gives the same bytes on every build of a commit.
//
//   fixed_clock <program> [arguments...]
//
// The help compiler reads the clock through its own system calls, past any
// library that could be swapped in, so the calls are caught where they
// return (ptrace, x86-64 Linux): time, gettimeofday and clock_gettime of the
// real-time clocks answer SOURCE_DATE_EPOCH; every other clock is left alone.
// The program also runs without address randomisation: the help compiler's
// output otherwise follows where its memory happens to lie. Without
// SOURCE_DATE_EPOCH the clock runs. Exits with the program's code.

#include <signal.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

void Poke(pid_t pid, unsigned long long address, long value) {
  ptrace(PTRACE_POKEDATA, pid, reinterpret_cast<void*>(address), reinterpret_cast<void*>(value));
}

// At the return of a system call: a real-time clock reads the fixed time.
void FixClock(pid_t pid, long epoch) {
  user_regs_struct regs{};
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return;
  const long result = static_cast<long>(regs.rax);
  switch (regs.orig_rax) {
    case SYS_time:
      if (regs.rdi != 0) Poke(pid, regs.rdi, epoch);
      regs.rax = static_cast<unsigned long long>(epoch);
      ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      break;
    case SYS_gettimeofday:
      if (result == 0 && regs.rdi != 0) {
        Poke(pid, regs.rdi, epoch);
        Poke(pid, regs.rdi + 8, 0);
      }
      break;
    case SYS_clock_gettime:
      if (result == 0 && regs.rsi != 0 && (regs.rdi == CLOCK_REALTIME || regs.rdi == CLOCK_REALTIME_COARSE)) {
        Poke(pid, regs.rsi, epoch);
        Poke(pid, regs.rsi + 8, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fixed_clock <program> [arguments...]\n");
    return 2;
  }
  const char* epoch_text = std::getenv("SOURCE_DATE_EPOCH");
  personality(ADDR_NO_RANDOMIZE);
  if (epoch_text == nullptr || *epoch_text == '\0') {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
  }
  const long epoch = std::strtol(epoch_text, nullptr, 10);

  const pid_t child = fork();
  if (child < 0) return 127;
  if (child == 0) {
    // Where tracing is not allowed the program runs with its clock.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) raise(SIGSTOP);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSTOPPED(status)) return 128 + WTERMSIG(status);
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                                 PTRACE_O_TRACEVFORK | PTRACE_O_EXITKILL));
  ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);

  std::map<pid_t, bool> in_call;  // each thread alternates entry and return stops
  int code = 127;
  for (;;) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (pid == child) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      in_call.erase(pid);
      continue;
    }
    int deliver = 0;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      bool& inside = in_call[pid];
      if (inside) FixClock(pid, epoch);
      inside = !inside;
    } else if (stop != SIGTRAP && stop != SIGSTOP) {
      deliver = stop;  // the program's own signals; the tracing stops are ours
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  return code;
}
