#pragma once
// The system-information tree: what the computer tells about itself, gathered once, as a tree
// of texts with the index of each node's picture. The window shows it; pxa-cli prints it.

#include "platform/SystemFacts.h"
#include "platform/SystemMemory.h"

#include <QList>
#include <QString>

#include <optional>

// The pictures of the tree, by index.
enum SysInfoPicture {
    PicComputer = 0,
    PicNetwork = 1,
    PicDrives = 2,
    PicMemory = 3,
    PicSystem = 4,
    PicOther = 5,
    PicLeaf = 6,
    SysInfoPictureCount = 7
};

struct SysInfoNode {
    QString text;
    int picture = PicLeaf;
    QList<SysInfoNode> children;
};

// Everything the tree is made of.
struct SysInfoSources {
    SystemFacts::Info facts;
    std::optional<double> processorMHz;
    SystemMemory::Status memory;
    // The display's refresh rate in Hz; only a program with a display knows it.
    std::optional<int> refreshRate;
};

// Asks the facts and memory services in use. Takes about half a second on x86: the processor
// speed is counted over that long.
SysInfoSources GatherSysInfo();

// The firmware text shown when the firmware tables cannot be read.
QString BiosFallbackText();

// The tree: the root "我的电脑" with 系统信息, 内存, 驱动器, 网络 and 其它.
SysInfoNode BuildSysInfoTree(const SysInfoSources& sources);

// The tree as text, one node a line, each level indented by two more spaces.
QString SysInfoTreeText(const SysInfoNode& root);
