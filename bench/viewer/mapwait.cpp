// Starts a program on the X display and prints the milliseconds from its start to the first
// top-level window it maps (override-redirect pop-ups left out), then ends it.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: mapwait PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "mapwait: no X display\n");
        return 2;
    }
    // Selected before the fork and synced, so the server has taken the request in before the clock
    // starts; otherwise a window mapped quickly by the child could go unreported.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which then sees the child end.
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    const double deadline = start + 60000;
    int status = 1;
    while (nowMs() < deadline) {
        // Empties Xlib's own queue before select, which watches only the socket and would sleep on
        // events already read.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                printf("%.1f\n", nowMs() - start);
                status = 0;
                goto done;
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        // Sleeps at most 100 ms, so that the child's end and the deadline are noticed even when no
        // X event arrives.
        struct timeval wait = { 0, 100000 };
        select(fd + 1, &fds, NULL, NULL, &wait);
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "mapwait: the program ended before it mapped a window\n");
            return 1;
        }
    }
    fprintf(stderr, "mapwait: no window within 60 s\n");
done:
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    return status;
}
