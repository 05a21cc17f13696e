#pragma once
// Paths are the system's bytes; Qt's widgets hold them as text. These two
// convert between the forms wherever a path meets a widget.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace app {

inline QString QtPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string SystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace app
