#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// What the tests read a written PDF file back with: the text, fonts and page count that
// poppler's tools (scripts/bootstrap installs them) find in it, as any viewer would.
namespace testkit {

// The standard output of `program` (looked up along PATH) run with `args`; none when it cannot
// be started or exits other than with 0.
inline std::optional<std::string> ToolOutput(const std::string& program,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            out.append(buffer, size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// The text of every page as `pdftotext -layout` lays it out, pages parted by form feeds.
inline std::optional<std::string> PdfText(const std::filesystem::path& pdf) {
    return ToolOutput("pdftotext", {"-layout", "-enc", "UTF-8", pdf.string(), "-"});
}

// The text of page `page` (from 1) alone.
inline std::optional<std::string> PdfPageText(const std::filesystem::path& pdf, int page) {
    const std::string number = std::to_string(page);
    return ToolOutput("pdftotext",
                      {"-layout", "-enc", "UTF-8", "-f", number, "-l", number, pdf.string(), "-"});
}

// A word on a page and the box it takes there, in points from the page's top left corner.
struct PdfWord {
    int page = 0;  // from 1
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// Every word of every page, as `pdftotext -bbox` finds them.
inline std::optional<std::vector<PdfWord>> PdfWords(const std::filesystem::path& pdf) {
    const std::optional<std::string> html = ToolOutput("pdftotext", {"-bbox", pdf.string(), "-"});
    if (!html) {
        return std::nullopt;
    }
    // One word a line: <word xMin="51.0" yMin="48.0" xMax="90.1" yMax="67.8">Test</word>
    const auto attribute = [](const std::string& line, const std::string& name) {
        const size_t at = line.find(name + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(line.substr(at + name.size() + 2));
    };
    std::vector<PdfWord> words;
    int page = 0;
    std::istringstream lines(*html);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("<word ");
        if (line.find("<page ") != std::string::npos) {
            ++page;
        } else if (open != std::string::npos) {
            const size_t text = line.find('>', open) + 1;
            words.push_back({page, line.substr(text, line.find("</word>", text) - text),
                             attribute(line, "xMin"), attribute(line, "yMin"),
                             attribute(line, "xMax"), attribute(line, "yMax")});
        }
    }
    return words;
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The pixels of a region of page `page` (from 1) as `pdftoppm` renders them at `dpi`, the
// region given in points from the page's top left corner; none when it cannot render.
inline std::optional<std::vector<Rgb>> PdfPixels(const std::filesystem::path& pdf, int page,
                                                 double x, double y, double width, double height,
                                                 int dpi = 144) {
    const auto pixels = [&](double points) { return std::to_string(int(points * dpi / 72)); };
    const std::optional<std::string> ppm =
        ToolOutput("pdftoppm", {"-f", std::to_string(page), "-l", std::to_string(page), "-r",
                                std::to_string(dpi), "-x", pixels(x), "-y", pixels(y), "-W",
                                pixels(width), "-H", pixels(height), pdf.string()});
    // "P6\n<width> <height>\n255\n" and three bytes a pixel.
    if (!ppm || ppm->rfind("P6", 0) != 0) {
        return std::nullopt;
    }
    size_t at = 0;
    for (int line = 0; line < 3; ++line) {
        at = ppm->find('\n', at) + 1;
    }
    std::vector<Rgb> rgb;
    for (; at + 2 < ppm->size(); at += 3) {
        rgb.push_back({(unsigned char)(*ppm)[at], (unsigned char)(*ppm)[at + 1],
                       (unsigned char)(*ppm)[at + 2]});
    }
    return rgb;
}

// One font of `pdffonts`' table.
struct PdfFont {
    std::string name;  // with its subset prefix, "ABCDEF+DejaVuSans"
    bool embedded = false;
    bool subset = false;
};

inline std::optional<std::vector<PdfFont>> PdfFonts(const std::filesystem::path& pdf) {
    const std::optional<std::string> table = ToolOutput("pdffonts", {pdf.string()});
    if (!table) {
        return std::nullopt;
    }
    // Two heading lines, then "name type encoding emb sub uni object ID" where the type may be
    // two words ("CID TrueType"): the three yes/no columns are read from the end of the line.
    std::vector<PdfFont> fonts;
    std::istringstream lines(*table);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
        if (fields.size() < 7) {
            continue;
        }
        const size_t emb = fields.size() - 5;
        fonts.push_back({fields[0], fields[emb] == "yes", fields[emb + 1] == "yes"});
    }
    return fonts;
}

// A field of `pdfinfo`'s answer ("Title", "Pages", ...), or none when it cannot read the file
// or has no such field.
inline std::optional<std::string> PdfInfo(const std::filesystem::path& pdf,
                                          const std::string& field) {
    const std::optional<std::string> info = ToolOutput("pdfinfo", {pdf.string()});
    if (!info) {
        return std::nullopt;
    }
    std::istringstream lines(*info);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            const size_t value = line.find_first_not_of(' ', field.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return std::nullopt;
}

inline std::optional<int> PdfPageCount(const std::filesystem::path& pdf) {
    const std::optional<std::string> pages = PdfInfo(pdf, "Pages");
    if (!pages) {
        return std::nullopt;
    }
    return std::stoi(*pages);
}

}  // namespace testkit
