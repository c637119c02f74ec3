#pragma once
// Where the suite's files live, and file-name helpers that accept both '/' and '\' so that
// paths written the Windows way keep working.
//
// The suite root is $TESMAR_ROOT, else $XDG_DATA_HOME/Tesmar, else ~/.local/share/Tesmar.
// "c:\Tesmar\<sub-path>" (any case, either slash) maps below the root with the same sub-path.

#include <QString>

QString TesmarRoot();
/// The local path for a suite path: below the root for "c:\Tesmar\...", otherwise the path with
/// backslashes turned into '/'. Each existing folder or file along the way is matched without
/// regard to case, so "c:\tesmar\VERSION\Textos.ini" finds "Version/textos.ini". ".." cannot
/// lead above the root.
QString SuitePath(const QString& path);

QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
/// Up to and including the last '/' or '\'; "" when there is none.
QString ExtractFilePath(const QString& path);
/// Up to, not including, the last '/' or '\'.
QString ExtractFileDir(const QString& path);
QString ExtractFileName(const QString& path);
/// From the last '.' of the file name on ("." included); "" when there is none.
QString ExtractFileExt(const QString& path);
/// `extension` includes its dot ("" removes the extension).
QString ChangeFileExt(const QString& path, const QString& extension);

/// True for an existing file (not a folder).
bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
/// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const QString& path);
bool DeleteFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);
/// The temporary folder, with a trailing '/'.
QString GetTempDir();
