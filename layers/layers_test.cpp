// Keeps the folders one-way: every include of a folder's own code, and every library its CMakeLists links, must
// name its own folder, a folder of a lower layer or a peer of its layer that does not depend back on it. The layers
// come from the table beside this test. Tests, test support and the unchecked folders may include anything.
// A folder whose sub-folders are layered too keeps their table in the same form as its own "folders.txt", with "."
// for the files at the folder's root; includes between its sub-folders are held to it the same way. An internal/
// folder is part of the (sub-)folder that holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The table of a folder's own sub-folders, inside the folder.
constexpr const char* kSubFolderTable = "folders.txt";
// A folder's (or sub-folder's) private headers, part of it.
constexpr const char* kInternal = "internal";

struct cLayerTable {
    std::map<std::string, int> layerOf;
    std::set<std::string> unchecked;
};

// Reads "N folder..." lines (layers bottom up) and the "-" line of unchecked folders; '#' starts a comment line.
bool ReadLayerTable(std::istream& in, cLayerTable& table, std::string& error) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') {
            continue;
        }
        int layer = 0;
        if (first != "-") {
            if (first.find_first_not_of("0123456789") != std::string::npos || first.size() > 3) {
                error = "line " + std::to_string(lineNumber) + ": a layer number or \"-\" expected";
                return false;
            }
            layer = std::stoi(first);
        }
        for (std::string folder; words >> folder;) {
            if (table.layerOf.count(folder) != 0 || table.unchecked.count(folder) != 0) {
                error = "line " + std::to_string(lineNumber) + ": " + folder + " is listed twice";
                return false;
            }
            if (first == "-") {
                table.unchecked.insert(folder);
            } else {
                table.layerOf[folder] = layer;
            }
        }
    }
    return true;
}

bool IsSourceFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".c" || extension == ".hpp" || extension == ".inl";
}

// Tests, test programs' support headers and test data may include anything.
bool IsTestCode(const fs::path& relative) {
    const std::string name = relative.filename().string();
    if (name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0) {
        return true;
    }
    if (name.find("test_support") != std::string::npos) {
        return true;
    }
    for (const fs::path& part : relative) {
        if (part == "testing" || part == "testdata") {
            return true;
        }
    }
    return false;
}

struct cEdge {
    std::string from;
    std::string to;
    std::string where; // "file:line" of the first include or dependency that makes it
};

class cLayerCheck {
public:
    cLayerCheck(const fs::path& root, const cLayerTable& table) : mRoot(root), mTable(table) {}

    std::vector<std::string> Run() {
        ListFolders();
        for (const std::string& folder : mFolders) {
            ScanIncludes(folder);
            ScanLibraries(folder);
        }
        ReportCycles(mIncludeEdges, "include");
        ReportCycles(mSubFolderEdges, "include");
        ReportCycles(mLibraryEdges, "library dependency");
        return mFindings;
    }

    // The folders whose sub-folders have a table of their own.
    std::vector<std::string> LayeredFolders() const {
        std::vector<std::string> folders;
        for (const auto& entry : mSubFolderTables) {
            folders.push_back(entry.first);
        }
        return folders;
    }

private:
    void ListFolders() {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(mRoot, error)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory() || name.empty() || name[0] == '.' || mTable.unchecked.count(name) != 0) {
                continue;
            }
            if (mTable.layerOf.count(name) != 0) {
                mFolders.push_back(name);
                ReadSubFolderTable(name);
            } else if (HoldsSources(entry.path())) {
                mFindings.push_back(name + "/: a folder of sources that the layer table does not list");
            }
        }
        std::sort(mFolders.begin(), mFolders.end());
    }

    // The folder's "folders.txt", when it has one, with its names written as the folder's paths ("." the folder
    // itself); every sub-folder of sources must be listed in it.
    void ReadSubFolderTable(const std::string& folder) {
        const fs::path relative = fs::path(folder) / kSubFolderTable;
        std::ifstream in(mRoot / relative);
        if (!in) {
            return;
        }
        cLayerTable read;
        std::string error;
        if (!ReadLayerTable(in, read, error)) {
            mFindings.push_back(relative.string() + ": " + error);
            return;
        }
        cLayerTable& table = mSubFolderTables[folder];
        for (const auto& [name, layer] : read.layerOf) {
            table.layerOf[SubFolderName(folder, name)] = layer;
        }
        for (const std::string& name : read.unchecked) {
            table.unchecked.insert(SubFolderName(folder, name));
        }
        std::error_code failure;
        for (const fs::directory_entry& entry : fs::directory_iterator(mRoot / folder, failure)) {
            const std::string name = entry.path().filename().string();
            const std::string listed = SubFolderName(folder, name);
            if (entry.is_directory() && !name.empty() && name[0] != '.' && name != kInternal &&
                table.layerOf.count(listed) == 0 &&
                table.unchecked.count(listed) == 0 && HoldsSources(entry.path())) {
                mFindings.push_back(listed + "/: a sub-folder of sources that " + relative.string() +
                                    " does not list");
            }
        }
    }

    static std::string SubFolderName(const std::string& folder, const std::string& name) {
        return name == "." ? folder : folder + "/" + name;
    }

    // The sub-folder of its folder that holds a file of the tree ("a/b/c.h": "a/b"), or the folder itself for a file
    // at its root ("a/c.h": "a"). An internal/ folder holds the private headers of the files beside it and is theirs.
    static std::string SubFolderOf(const fs::path& file) {
        auto part = file.begin();
        const std::string folder = part->string();
        if (++part == file.end() || std::next(part) == file.end() || *part == kInternal) {
            return folder;
        }
        return folder + "/" + part->string();
    }

    static bool HoldsSources(const fs::path& folder) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && IsSourceFile(it->path())) {
                return true;
            }
        }
        return false;
    }

    // Files are read in name order, so that the first place named for an edge is the same on every machine.
    void ScanIncludes(const std::string& folder) {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(mRoot / folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file() && IsSourceFile(it->path())) {
                const fs::path relative = fs::relative(it->path(), mRoot);
                if (!IsTestCode(relative)) {
                    files.push_back(relative);
                }
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& relative : files) {
            std::ifstream in(mRoot / relative);
            std::string line;
            int lineNumber = 0;
            while (std::getline(in, line)) {
                ++lineNumber;
                std::string target;
                bool quoted = false;
                if (!IncludedPath(line, target, quoted)) {
                    continue;
                }
                const fs::path file = IncludedFile(relative, target, quoted);
                if (file.empty()) {
                    continue;
                }
                const std::string to = file.begin()->string();
                const std::string where = relative.string() + ":" + std::to_string(lineNumber);
                Depend(mTable, folder, to, where, "includes " + target, mIncludeEdges);
                const auto subFolders = mSubFolderTables.find(folder);
                if (to == folder && subFolders != mSubFolderTables.end()) {
                    Depend(subFolders->second, SubFolderOf(relative), SubFolderOf(file), where, "includes " + target,
                           mSubFolderEdges);
                }
            }
        }
    }

    // The name of an #include line, quoted or angled (spaces allowed around '#').
    static bool IncludedPath(const std::string& line, std::string& target, bool& quoted) {
        std::string::size_type at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') {
            return false;
        }
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
            return false;
        }
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) {
            return false;
        }
        quoted = line[at] == '"';
        const std::string::size_type end = line.find(quoted ? '"' : '>', at + 1);
        if (end == std::string::npos) {
            return false;
        }
        target = line.substr(at + 1, end - at - 1);
        return true;
    }

    // The file of the tree an include names, from the repository root, found as the compiler finds it: a quoted
    // name beside the including file first, then any name from the repository root (the include path). A quoted name
    // that names no file yet is taken as written: from the including file when it starts with "." or "..", else from
    // the root. An angled name that is not in the tree is a system header. Empty when the file lies outside the
    // tree's folders.
    fs::path IncludedFile(const fs::path& including, const std::string& target, bool quoted) const {
        const fs::path name(target);
        std::vector<fs::path> candidates;
        if (quoted) {
            candidates.push_back(including.parent_path() / name);
        }
        candidates.push_back(name);
        fs::path found;
        for (const fs::path& candidate : candidates) {
            std::error_code error;
            if (fs::is_regular_file(mRoot / candidate, error)) {
                found = candidate;
                break;
            }
        }
        if (found.empty()) {
            if (!quoted) {
                return {};
            }
            const bool fromHere = !name.empty() && (*name.begin() == "." || *name.begin() == "..");
            found = fromHere ? including.parent_path() / name : name;
        }
        if (found.is_absolute()) {
            found = found.lexically_relative(mRoot);
        }
        found = found.lexically_normal();
        if (found.empty() || found.is_absolute() || *found.begin() == ".." || ++found.begin() == found.end()) {
            return {};
        }
        return found;
    }

    // The libraries the folder's own library links: the DEPS of corvana_add_library and target_link_libraries of
    // corvana_<folder>. Test programs are made by other calls and may link anything.
    void ScanLibraries(const std::string& folder) {
        const fs::path relative = fs::path(folder) / "CMakeLists.txt";
        std::ifstream in(mRoot / relative);
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        const std::string own = "corvana_" + folder;
        for (const char* call : {"corvana_add_library(", "target_link_libraries("}) {
            for (std::string::size_type at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) {
                    continue;
                }
                const std::string::size_type open = at + std::string(call).size();
                const std::string::size_type close = text.find(')', open);
                std::istringstream words(
                    text.substr(open, close == std::string::npos ? std::string::npos : close - open));
                std::string subject;
                words >> subject;
                if (subject != folder && subject != own) {
                    continue;
                }
                const int lineNumber = int(std::count(text.begin(), text.begin() + at, '\n')) + 1;
                for (std::string word; words >> word;) {
                    if (word.compare(0, 8, "corvana_") == 0 && word != own) {
                        Depend(mTable, folder, word.substr(8),
                               relative.string() + ":" + std::to_string(lineNumber), "links " + word, mLibraryEdges);
                    }
                }
            }
        }
    }

    // An edge between two names of the table; a name the table does not give (an unchecked folder) has none.
    void Depend(const cLayerTable& table, const std::string& from, const std::string& to, const std::string& where,
                const std::string& what, std::vector<cEdge>& edges) {
        const auto source = table.layerOf.find(from);
        const auto target = table.layerOf.find(to);
        if (to == from || source == table.layerOf.end() || target == table.layerOf.end()) {
            return;
        }
        const int own = source->second;
        if (target->second > own) {
            mFindings.push_back(where + ": " + what + ": " + to + " (layer " + std::to_string(target->second) +
                                ") is above " + from + " (layer " + std::to_string(own) + ")");
            return;
        }
        for (const cEdge& edge : edges) {
            if (edge.from == from && edge.to == to) {
                return;
            }
        }
        edges.push_back({from, to, where});
    }

    // Every remaining edge goes down or to a peer; an edge to a peer that reaches back is half of a cycle.
    void ReportCycles(const std::vector<cEdge>& edges, const std::string& kind) {
        for (const cEdge& edge : edges) {
            if (Reaches(edges, edge.to, edge.from)) {
                mFindings.push_back(edge.where + ": " + kind + " from " + edge.from + " to " + edge.to +
                                    " is part of a cycle: " + edge.to + " depends back on " + edge.from);
            }
        }
    }

    static bool Reaches(const std::vector<cEdge>& edges, const std::string& start, const std::string& goal) {
        std::vector<std::string> pending{start};
        std::set<std::string> seen{start};
        while (!pending.empty()) {
            const std::string at = pending.back();
            pending.pop_back();
            if (at == goal) {
                return true;
            }
            for (const cEdge& edge : edges) {
                if (edge.from == at && seen.insert(edge.to).second) {
                    pending.push_back(edge.to);
                }
            }
        }
        return false;
    }

    fs::path mRoot;
    const cLayerTable& mTable;
    std::vector<std::string> mFolders;
    std::vector<cEdge> mIncludeEdges;
    std::map<std::string, cLayerTable> mSubFolderTables;
    std::vector<cEdge> mSubFolderEdges;
    std::vector<cEdge> mLibraryEdges;
    std::vector<std::string> mFindings;
};

std::string Joined(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& finding : findings) {
        text += finding + "\n";
    }
    return text;
}

TEST(LayersTest, TheTreeKeepsItsFoldersOneWay) {
    std::ifstream in(CORVANA_LAYER_TABLE);
    ASSERT_TRUE(in) << CORVANA_LAYER_TABLE;
    cLayerTable table;
    std::string error;
    ASSERT_TRUE(ReadLayerTable(in, table, error)) << error;
    ASSERT_EQ(table.layerOf.at("platform"), 1);
    ASSERT_EQ(table.layerOf.at("app"), 10);

    cLayerCheck check(CORVANA_SOURCE_DIR, table);
    const std::vector<std::string> findings = check.Run();
    EXPECT_TRUE(findings.empty()) << Joined(findings);
    EXPECT_EQ(check.LayeredFolders(), std::vector<std::string>{"document"});
}

// A small tree per case: its files (path, text) and the findings expected, each found by a piece of its text.
struct cTreeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;
};

TEST(LayersTest, PlantedFaultsAreNamedWithFileAndLine) {
    const std::string tableText = "# test table\n1 low\n2 mid peer\n3 high\n- tools\n";
    const std::string cleanLow = "#pragma once\n#include <vector>\n#include \"low/base.h\"\n";
    const std::vector<cTreeCase> cases = {
        {"a clean tree",
         {{"low/base.h", cleanLow},
          {"mid/m.cpp", "#include \"mid/m.h\"\n#include \"low/base.h\"\n#include \"peer/p.h\"\n"},
          {"high/h.cpp", "#include \"mid/m.h\"\n#include \"generated/x.h\"\n"},
          {"tools/t.cpp", "#include \"high/h.h\"\n"},
          {"low/CMakeLists.txt", "corvana_add_library(low DEPS Threads::Threads)\n"},
          {"mid/CMakeLists.txt", "corvana_add_library(mid DEPS corvana_peer\n    corvana_low)\n"
                                 "corvana_add_tests(mid DEPS corvana_high)\n"}},
         {}},
        {"an include that runs up",
         {{"low/base.h", cleanLow}, {"low/base.cpp", "#include \"low/base.h\"\n\n  #  include \"high/h.h\"\n"}},
         {"low/base.cpp:3: includes high/h.h: high (layer 3) is above low (layer 1)"}},
        {"includes resolved to their files: angled, relative to the including file, or beside it",
         {{"high/h.h", "#pragma once\n"},
          {"low/base.h", cleanLow},
          {"low/angled.cpp", "#include <vector>\n#include <sys/types.h>\n#include <high/h.h>\n"},
          {"low/up.cpp", "#include \"../high/h.h\"\n#include \"../low/base.h\"\n"},
          {"low/deep/up.cpp", "#include \"./../../high/later.h\"\n#include <high/missing.h>\n"},
          {"low/own/high/h.h", "#pragma once\n"},
          {"low/own/own.cpp", "#include \"high/h.h\"\n#include \"base.h\"\n"},
          {"low/absolute.cpp", "#include \"@ROOT@/high/h.h\"\n"},
          {"high/h.cpp", "#include \"../low/base.h\"\n#include <low/base.h>\n"}},
         {"low/angled.cpp:3: includes high/h.h: high (layer 3) is above low (layer 1)",
          "low/up.cpp:1: includes ../high/h.h: high (layer 3) is above low (layer 1)",
          "low/deep/up.cpp:1: includes ./../../high/later.h: high (layer 3) is above low (layer 1)",
          "low/absolute.cpp:1: includes /"}},
        {"tests and test support include anything",
         {{"low/base_test.cpp", "#include \"high/h.h\"\n"},
          {"low/internal/base_test_support.h", "#include \"high/h.h\"\n"},
          {"low/testing/keys.h", "#include \"mid/m.h\"\n"}},
         {}},
        {"peers that include each other",
         {{"mid/m.cpp", "#include \"peer/p.h\"\n"}, {"peer/p.cpp", "// one\n#include \"mid/m.h\"\n"}},
         {"mid/m.cpp:1: include from mid to peer is part of a cycle", "peer/p.cpp:2: include from peer to mid"}},
        {"a library that links up",
         {{"low/CMakeLists.txt", "# low\ncorvana_add_library(low OBJECT DEPS corvana_mid)\n"}},
         {"low/CMakeLists.txt:2: links corvana_mid: mid (layer 2) is above low (layer 1)"}},
        {"peer libraries that link each other",
         {{"mid/CMakeLists.txt", "corvana_add_library(mid DEPS corvana_peer)\n"},
          {"peer/CMakeLists.txt",
           "corvana_add_library(peer)\ntarget_link_libraries(corvana_peer PRIVATE corvana_mid)\n"}},
         {"mid/CMakeLists.txt:1: library dependency from mid to peer is part of a cycle",
          "peer/CMakeLists.txt:2: library dependency from peer to mid"}},
        {"a folder the table does not list",
         {{"newpart/n.cpp", "#include \"low/base.h\"\n"}, {"notes/readme.txt", "no sources\n"}},
         {"newpart/: a folder of sources that the layer table does not list"}},
        {"sub-folders held to their folder's table: up, across a cycle, unlisted",
         {{"mid/folders.txt", "# rooms of mid\n1 .\n2 sub other\n3 top\n- scratch\n"},
          {"mid/m.h", "#pragma once\n"},
          {"mid/m.cpp", "#include \"mid/m.h\"\n#include \"mid/top/t.h\"\n"},
          {"mid/internal/s.h", "#include \"mid/m.h\"\n"},
          {"mid/sub/internal/p.h", "#include \"mid/sub/s.h\"\n#include \"mid/top/t.h\"\n"},
          {"mid/sub/s.h", "#pragma once\n"},
          {"mid/sub/s.cpp", "#include \"mid/m.h\"\n#include \"mid/internal/s.h\"\n#include \"mid/other/o.h\"\n"},
          {"mid/sub/rel.cpp", "#include \"s.h\"\n#include \"../top/t.h\"\n"},
          {"mid/other/o.cpp", "#include \"mid/sub/s.h\"\n"},
          {"mid/top/t.cpp", "#include \"mid/sub/s.h\"\n#include \"mid/m.h\"\n#include \"low/base.h\"\n"},
          {"mid/top/deep/d.cpp", "#include \"mid/top/t.h\"\n"},
          {"mid/scratch/x.cpp", "#include \"mid/top/t.h\"\n"},
          {"mid/m_test.cpp", "#include \"mid/top/t.h\"\n"},
          {"mid/newroom/n.cpp", "#include \"mid/m.h\"\n"},
          {"high/a/a.cpp", "#include \"high/b/b.h\"\n"},
          {"high/b/b.cpp", "#include \"high/a/a.h\"\n"}},
         {"mid/m.cpp:2: includes mid/top/t.h: mid/top (layer 3) is above mid (layer 1)",
          "mid/sub/rel.cpp:2: includes ../top/t.h: mid/top (layer 3) is above mid/sub (layer 2)",
          "mid/sub/internal/p.h:2: includes mid/top/t.h: mid/top (layer 3) is above mid/sub (layer 2)",
          "mid/other/o.cpp:1: include from mid/other to mid/sub is part of a cycle",
          "mid/sub/s.cpp:3: include from mid/sub to mid/other is part of a cycle",
          "mid/newroom/: a sub-folder of sources that mid/folders.txt does not list"}},
        {"a malformed sub-folder table", {{"mid/folders.txt", "1 . a\n2 a\n"}},
         {"mid/folders.txt: line 2: a is listed twice"}},
    };
    for (const cTreeCase& test : cases) {
        SCOPED_TRACE(test.name);
        cTempFolder root;
        ASSERT_FALSE(root.Path().empty());
        for (const char* folder : {"low", "mid", "peer", "high", "tools"}) {
            fs::create_directories(fs::path(root.Path()) / folder);
        }
        for (const auto& [path, text] : test.files) {
            fs::create_directories((fs::path(root.Path()) / path).parent_path());
            std::string written = text; // "@ROOT@" stands for the tree's own absolute path
            for (std::string::size_type at; (at = written.find("@ROOT@")) != std::string::npos;) {
                written.replace(at, 6, root.Path());
            }
            std::ofstream(root / path) << written;
        }
        std::istringstream tableIn(tableText);
        cLayerTable table;
        std::string error;
        ASSERT_TRUE(ReadLayerTable(tableIn, table, error)) << error;
        const std::vector<std::string> findings = cLayerCheck(root.Path(), table).Run();
        EXPECT_EQ(findings.size(), test.expected.size()) << Joined(findings);
        for (const std::string& expected : test.expected) {
            EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                                    [&](const std::string& f) { return f.find(expected) != std::string::npos; }))
                << "missing: " << expected << "\n"
                << Joined(findings);
        }
    }
}

TEST(LayersTest, AMalformedTableIsRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 low\n2 mid low\n", "line 2: low is listed twice"},
        {"1 low\n- low\n", "line 2: low is listed twice"},
        {"one low\n", "line 1: a layer number or \"-\" expected"},
    };
    for (const auto& [text, message] : cases) {
        std::istringstream in(text);
        cLayerTable table;
        std::string error;
        EXPECT_FALSE(ReadLayerTable(in, table, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

} // namespace
