/*
 * Runs a child program with its arguments and environment passed byte for byte, waits for it, and
 * returns its exit status with what it wrote. Output goes to files in a temporary folder rather
 * than pipes, so the child cannot stall on a full pipe while the parent waits. The files are read
 * once the child has ended.
 */
#include "ByteProgram.h"

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testsupport {

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contentOf(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

} // namespace

ByteRun runBytes(const QByteArray &program, const QByteArrayList &args, const QByteArray &folder,
    const QByteArrayList &environment)
{
    QTemporaryDir outputs;
    const QByteArray outPath = outputs.filePath(QStringLiteral("out")).toUtf8();
    const QByteArray errPath = outputs.filePath(QStringLiteral("err")).toUtf8();
    // The vector holds pointers into program and args, not copies, so these must stay unchanged
    // until the spawn call.
    std::vector<char *> argv { const_cast<char *>(program.constData()) };
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);

    QByteArrayList variables;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        bool replaced = false;
        // The comparison includes the equals sign: "PATH=/x" replaces an inherited "PATH=..." but
        // leaves "PATHEXT=..." alone.
        for (const QByteArray &added : environment)
            replaced = replaced || variable.startsWith(added.left(added.indexOf('=') + 1));
        if (!replaced)
            variables << variable;
    }
    variables << environment;
    std::vector<char *> envp;
    for (const QByteArray &variable : variables)
        envp.push_back(const_cast<char *>(variable.constData()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // A child that reads its input gets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ByteRun run;
    pid_t pid = 0;
    const int spawned
        = ::posix_spawnp(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp returns its error number directly, and run still holds the status -1 here.
    if (spawned != 0)
        return run;
    // A signal can interrupt the wait, which is then repeated.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    // Exit codes are 0 to 255, so -3 cannot be mistaken for one.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    run.out = contentOf(outPath);
    run.err = contentOf(errPath);
    return run;
}

} // namespace testsupport
