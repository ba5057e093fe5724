// SPDX-License-Identifier: MIT
#pragma once

// The previewer's command line, read before any window system is chosen, so that the
// help, the version and the check work where there is no display.

#include <QString>
#include <QStringList>

namespace hbview {

struct Options {
    enum class Mode { View, Check, Help, Version, Error };
    Mode mode = Mode::View;
    QString file;
    QString play;          // --play NAME: the animation to start with
    int quitAfterMs = -1;  // --quit-after MS: end after that long; -1 never
    bool quiet = false;    // --quiet, with --check: only the problems
    QString error;         // Mode::Error: what is wrong with the command line
};

// Options as "--name value" or "--name=value"; "--" ends them.
Options ParseOptions(const QStringList& arguments);

QString HelpText();
QString VersionText();

} // namespace hbview
