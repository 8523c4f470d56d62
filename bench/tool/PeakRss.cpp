// peak_rss FILE PROGRAM [ARG...]: runs the program and writes the peak resident memory of that
// process alone (KiB) to the end of FILE. A process started from a large one (vfork, posix_spawn) inherits
// the large one's peak at exec; forked from this small one, the figure is the program's own.
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child)
        return 2;
    FILE *out = fopen(argv[1], "a");
    if (!out || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || fclose(out) != 0)
        return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
