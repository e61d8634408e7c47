// pxaclean: takes away what pxa leaves in the desktop for the file managers and for log-in —
// the context-menu commands of the splitter, the shredder and the executable lock, and the
// autostart entry — and nothing else. No window, no message, no options; it always ends with
// exit status 0.
//
// Only files that pxa wrote are removed; a file of the same name made by someone else stays:
//   - a command's files carry the line "X-Pxa-Verb=<switch>" (in its script: "# X-Pxa-Verb=…"
//     as the second line, after "#!/bin/sh"):
//       $XDG_DATA_HOME/kio/servicemenus/pxa-<switch>.desktop
//       $XDG_DATA_HOME/applications/pxa-<switch>.desktop
//       $XDG_DATA_HOME/nautilus/scripts/* (named after the caption, so they are looked for)
//   - the autostart entry $XDG_CONFIG_HOME/autostart/pxa.desktop is ours when it starts a
//     program called pxa and carries the line "X-Pxa-Autostart=pxa" (earlier versions: when
//     it is named "pxa").
// Symbolic links are never ours (pxa writes none) and are not followed.
//
// Plain C++ and POSIX: it links nothing of pxa and no Qt.

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than anything pxa writes; a bigger file is not ours.
constexpr std::size_t MaxFileBytes = 64 * 1024;

// The commands in the order they are taken away: splitter, shredder, executable lock.
constexpr std::string_view Switches[] = {"/FileSP", "/FileClr", "/ExeLock"};

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the default under the
// home folder (a relative value is invalid and ignored).
std::string baseFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallback;
}

// The whole content of `path` when it is a regular file (not a link, not a FIFO or device) of
// at most MaxFileBytes.
std::optional<std::string> readOwnFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= MaxFileBytes) {
        std::string data;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                data.clear();
                break;
            }
            if (n == 0) {
                result = std::move(data);
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
            if (data.size() > MaxFileBytes) break;
        }
    }
    ::close(fd);
    return result;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// The value of `key` in the [Desktop Entry] group, as written (escapes not undone).
std::optional<std::string_view> desktopValue(std::string_view text, std::string_view key) {
    bool inEntry = false;
    for (std::string_view line : lines(text)) {
        line = trim(line);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && trim(line.substr(0, eq)) == key)
            return trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

// A string value's escapes (\s \n \t \r \\) undone.
std::string unescapeValue(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += v[i];
                break;
        }
    }
    return out;
}

// The program an Exec command line starts: its first argument, quotes undone.
std::string execProgram(const std::string& exec) {
    std::string out;
    std::size_t i = 0;
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            out += exec[i];
        }
    } else {
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') out += exec[i++];
    }
    return out;
}

std::string markLine(std::string_view switchName) {
    return "X-Pxa-Verb=" + std::string(switchName);
}

bool isOurDesktopFile(const std::string& path, std::string_view switchName) {
    const auto text = readOwnFile(path);
    if (!text) return false;
    const auto mark = desktopValue(*text, "X-Pxa-Verb");
    return mark && *mark == switchName;
}

bool isOurScript(const std::string& path, std::string_view switchName) {
    const auto text = readOwnFile(path);
    if (!text) return false;
    const auto all = lines(*text);
    return all.size() >= 2 && all[0] == "#!/bin/sh" && all[1] == "# " + markLine(switchName);
}

bool isOurAutostart(const std::string& path) {
    const auto text = readOwnFile(path);
    if (!text) return false;
    const auto mark = desktopValue(*text, "X-Pxa-Autostart");
    const auto name = desktopValue(*text, "Name");
    const auto exec = desktopValue(*text, "Exec");
    const auto is = [](const std::optional<std::string_view>& value) {
        return value && unescapeValue(*value) == "pxa";
    };
    if (!exec || !(is(mark) || is(name))) return false;
    const std::string program = execProgram(unescapeValue(*exec));
    const std::size_t slash = program.rfind('/');
    return program.substr(slash == std::string::npos ? 0 : slash + 1) == "pxa";
}

std::string lowerId(std::string_view switchName) {
    std::string id = "pxa-";
    for (char c : switchName.substr(1))
        id += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return id + ".desktop";
}

void removeScripts(const std::string& folder, std::string_view switchName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> ours;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        if (isOurScript(path, switchName)) ours.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : ours) ::unlink(path.c_str());
}

void removeCommand(const std::string& dataHome, std::string_view switchName) {
    for (const char* folder : {"/kio/servicemenus/", "/applications/"}) {
        const std::string path = dataHome + folder + lowerId(switchName);
        if (isOurDesktopFile(path, switchName)) ::unlink(path.c_str());
    }
    removeScripts(dataHome + "/nautilus/scripts", switchName);
}

}  // namespace

int main() {
    try {
        const std::string dataHome = baseFolder("XDG_DATA_HOME", ".local/share");
        if (!dataHome.empty())
            for (std::string_view s : Switches) removeCommand(dataHome, s);
        const std::string configHome = baseFolder("XDG_CONFIG_HOME", ".config");
        if (!configHome.empty()) {
            const std::string autostart = configHome + "/autostart/pxa.desktop";
            if (isOurAutostart(autostart)) ::unlink(autostart.c_str());
        }
    } catch (...) {
        // Out of memory at worst; there is nobody to tell and nothing to undo.
    }
    return 0;
}
