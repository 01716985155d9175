// The documents open at the last close ("Next Open File List", keys File1
// upward, each a whole path; the list ends at the first missing or empty
// key). The main frame writes it when the program closes; the start-up
// opens what it lists.
//
// Every path is kept: one the settings file cannot hold as it is (a line
// break in it, a blank at its end, ...) is written as its file URL
// ("file:///pictures/a%0Ab.gif") and read back as the path. A path that
// cannot be written at all is left out, and the next one takes its key, so
// the list has no gap.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kNextOpenPathMax = 255;

// The path of entry `index` (key File<index + 1>), empty when missing; at
// most 255 characters.
QString GetNextOpenFile(int index);
// Every path of the list, whole, in order.
QStringList ReadNextOpenFiles();
// Writes the path to the key of entry `index`; false when it could not be
// written.
bool SetNextOpenFile(const QString& path, int index);
// Deletes every key of the list.
void ClearNextOpenFiles();
// Clears the list and writes the paths as File1, File2, ...
void WriteNextOpenFiles(const QStringList& paths);
