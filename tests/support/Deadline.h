#pragma once
// Running code that might hang or fill the memory (a reader handed a FIFO or a device) without
// risking the test run: the job runs in a child process, which is killed when the deadline
// passes. A fault then fails its test instead of stalling every test after it.

#include <QString>

#include <functional>
#include <optional>

// Runs `job` in a forked child and answers the text it returned, or nullopt when it did not
// finish within `milliseconds` (it is killed then) or ended without answering (a crash).
std::optional<QString> RunWithDeadline(const std::function<QString()>& job,
                                       int milliseconds = 5000);

// Makes a FIFO at `path` (with no writer: opening it for reading blocks).
bool MakeFifo(const QString& path);
