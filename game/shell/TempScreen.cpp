/*
 * Registers the class under TAppScreen, with no fields of its own.
 */
#include "game/shell/TempScreen.h"

QT_REGISTER_CLASS(TTempScreen, TAppScreen) {}
