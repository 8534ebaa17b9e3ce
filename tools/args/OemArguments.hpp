// A test tool's command line as a program of the host's world reads it.
#pragma once

#include <string>
#include <vector>

// Every argument, the program's name first. On Windows the file functions
// are switched to the OEM code page and the arguments are read in it too
// (the C runtime would give them in the ANSI page); elsewhere they are the
// bytes given.
std::vector<std::string> OemArguments(int argc, char** argv);

// The command line as the program got it: on Windows the one line the
// parent gave; elsewhere the arguments after the name, joined by blanks.
std::string CommandLineText(int argc, char** argv);
