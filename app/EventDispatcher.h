#pragma once
// The choice of Qt's event dispatcher, made before the application object
// exists. Every program with the window makes it the same way, so tests
// and benchmarks run the window as users do.

namespace app {

// Selects Qt's own event dispatcher in place of the GLib-based one, unless
// the user chose with QT_NO_GLIB. A run processes pending messages at every
// tenth line, and with nothing pending Qt's own dispatcher answers in about
// half the time.
void ChooseEventDispatcher();

}  // namespace app
