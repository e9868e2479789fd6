// rzt_bench_spawn FD PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM as its child, writes the child's peak resident memory in KiB
// to the descriptor FD and ends with the child's exit status (128 + the
// signal when it was killed).
//
// The harness starts every measured process through this small program: a
// process forked from the harness starts with the harness's pages, and the
// kernel keeps the larger of that and the new program's peak as the child's
// ru_maxrss, so a small floor would be charged with the harness's size. A
// child forked from this program starts from a few hundred KiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: rzt_bench_spawn FD PROGRAM [ARGUMENTS...]\n", stderr);
        return 127;
    }
    char *end = nullptr;
    const long fd = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || fd < 0 || fcntl(int(fd), F_SETFD, FD_CLOEXEC) != 0) {
        std::fprintf(stderr, "rzt_bench_spawn: %s is not an open descriptor\n", argv[1]);
        return 127;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("rzt_bench_spawn: fork");
        return 127;
    }
    if (pid == 0) {
        execv(argv[2], argv + 2);
        std::fprintf(stderr, "rzt_bench_spawn: cannot run %s\n", argv[2]);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    pid_t reaped = -1;
    do
        reaped = wait4(pid, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    if (reaped != pid) {
        std::perror("rzt_bench_spawn: wait4");
        return 127;
    }
    dprintf(int(fd), "%ld\n", usage.ru_maxrss);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
