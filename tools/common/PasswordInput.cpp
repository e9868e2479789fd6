/*
 * Reads a password line from standard input with single-byte read calls. When the input is a
 * terminal, it shows the prompt and turns echo off while reading, then restores the saved
 * settings.
 */
#include "common/PasswordInput.h"

#include <QTextStream>

#include <cerrno>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace rzt::tools {

bool readPasswordLine(const QString &prompt, QString *password)
{
    // Piped input gets no prompt and no terminal changes; it is read as it is.
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved {};
    if (terminal) {
        QTextStream(stderr) << prompt << Qt::flush;
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            // Only ECHO is cleared, so the terminal still delivers whole lines. TCSAFLUSH drops
            // any input typed before the switch.
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    // Byte by byte, so that nothing after the line is taken from a command
    // that reads the rest of standard input.
    std::string line;
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        // A read interrupted by a signal is retried. End of input (0) or any other error ends the
        // line.
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            break;
        // any turns true with the first byte, so a bare "\n" returns true with an empty password.
        // Immediate end of input returns false, and a last line without '\n' still counts.
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        QTextStream err(stderr);
        // Prints the line break that the unechoed Enter key did not show.
        err << Qt::endl;
    }
    // Drops the '\r' left by input with CRLF line ends.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *password = QString::fromStdString(line);
    return any;
}

} // namespace rzt::tools
