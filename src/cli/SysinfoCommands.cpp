// The system-information tree as text.

#include "CliCommand.h"
#include "sysinfo/SysInfo.h"

namespace {

// Refuses any argument, gathers the system facts, builds them into a tree and prints the tree's
// text form to standard output, exiting with 0.
int Sysinfo(const QStringList& args) {
    if (!args.isEmpty()) return CliUsage();
    CliOut() << SysInfoTreeText(BuildSysInfoTree(GatherSysInfo()));
    return 0;
}

const CliCommand sysinfo(
    "sysinfo",
    "  sysinfo              the system-information tree, one node a line, indented by level\n"
    "                       (takes half a second: the processor speed is measured)\n",
    Sysinfo);

}  // namespace
