/*
 * Sets QT_NO_GLIB to 1 unless the environment already defines it, even empty.
 */
#include "app/EventDispatcher.h"

#include <QByteArray>
#include <QtGlobal>

namespace app {

void ChooseEventDispatcher() {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", QByteArray("1"));
}

}  // namespace app
