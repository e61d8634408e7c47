#pragma once
// Asking for a password on a terminal without echo, shared by the lock stub and pxa-cli.
// Plain C++ without Qt.
//
// While the question waits for its answer, echo is off; an interrupt or a hang-up puts the
// terminal back as it was before the program ends, and a stop (Ctrl-Z) puts it back while the
// program is stopped: when it is continued (fg), echo goes off again and the question is
// asked anew, so that nothing typed after the stop is shown.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace locked {

// A typed line longer than this is no password of ours; the rest of it is read and dropped.
inline constexpr std::size_t MaxLine = 1024;

// One line from a descriptor, without its line end ("\n" or "\r\n"); nullopt when the input
// ended before any byte of it. Reads byte by byte, so nothing after the line is taken.
std::optional<std::string> ReadLine(int fd);

// Writes `question` to `outFd` and reads a line from the terminal `ttyFd` with echo off; the
// line end the user typed is written to `outFd` afterwards. nullopt when the input ended.
// Echo stays on when the terminal's settings cannot be read (the caller asked because
// `ttyFd` is a terminal, so that does not happen in practice).
std::optional<std::string> ReadSecretLine(int ttyFd, int outFd, std::string_view question);

// Overwrites a secret before it is let go.
void Wipe(std::string& secret);

}  // namespace locked
