#pragma once

// Gives the kit's drawn windows and controls what Qt's own widgets give screen readers by
// themselves: a role, a name, their state and a press action. Installed once per process, before
// anything asks a widget for its accessible interface; every image window makes sure of it.
namespace kitaccessibility {

void install();

} // namespace kitaccessibility
