#pragma once

#include <QString>

namespace ui {

// What the user is told when the disk of `folder` has no room left.
QString diskFullMessage(const QString& folder);

// Why a file could not be written, for the user, from the system's error code (errno) of the call
// that failed on `path`: a full disk names the folder and what to do, a refused write the file or
// the folder; any other failure gives the code. Empty for code 0 (no system error). SaveFile keeps
// the code of its failed call.
QString writeFailureReason(const QString& path, int code);

// `failed` (what could not be written, "A PDF fájl nem írható: ...") and the reason on the lines
// after it.
QString writeFailure(const QString& failed, const QString& path, int code);

} // namespace ui
