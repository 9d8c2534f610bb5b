#pragma once
// The user's own folders, as the freedesktop base-directory rules name them.

#include <string>

// The home folder: $HOME when it is an absolute path, else the home named in the password
// database; empty when neither gives one. Never a shared folder such as /tmp.
std::string HomeFolder();

// An XDG base folder: the variable when it holds an absolute path, else the fallback below
// the home folder ("/.config"); empty when there is no home folder to put it in.
std::string XdgBaseFolder(const char* variable, const char* fallback);
