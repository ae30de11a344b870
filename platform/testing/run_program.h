#pragma once
// Test support: runs a program with an argument list, never through a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Runs a program found on the search path with an argument list (no shell) and collects its standard output.
// The exit status, or -1 when it could not be started or did not exit normally.
inline int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string collected;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        collected.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    if (output != nullptr) {
        *output = collected;
    }
    return WEXITSTATUS(status);
}

// Has the ffmpeg program (its path, or a name on the search path) encode raw B, G, R, A frames of the size from the
// file raw at the rate into output, with the codec's output arguments. True when ffmpeg succeeded.
inline bool EncodeRawFrames(const std::string& ffmpeg, const std::string& raw, int width, int height,
                            const std::string& rate, const std::vector<std::string>& codecArguments,
                            const std::string& output) {
    std::vector<std::string> arguments = {ffmpeg, "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo",
                                          "-pix_fmt", "bgra", "-s", std::to_string(width) + "x" + std::to_string(height),
                                          "-r", rate, "-i", raw};
    arguments.insert(arguments.end(), codecArguments.begin(), codecArguments.end());
    arguments.push_back(output);
    return RunProgram(arguments) == 0;
}
