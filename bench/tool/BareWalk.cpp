// The scan's limit: a bare getdents64 walk of the tree, depth first, every entry's name looked at
// and nothing else done (no names kept, no sort, no output).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

static long entries;

static void walk(int dir)
{
    char buffer[32768];
    for (;;) {
        const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            const struct dirent64 *entry = (const struct dirent64 *)(buffer + at);
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            ++entries;
            if (entry->d_type == DT_DIR) {
                const int child = openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (child >= 0) {
                    walk(child);
                    close(child);
                }
            }
        }
    }
}

int main(int argc, char **argv)
{
    int root;
    if (argc != 2 || (root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0)
        return 2;
    walk(root);
    return entries > 0 ? 0 : 1;
}
