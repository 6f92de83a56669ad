/*
 * Turns a command into an opened window through two registries keyed by WindowKind. Open resolves
 * the command with WindowOfCommand, then prefers a registered action over a registered factory. A
 * factory's window is shown through RunOwned, which creates it under the owner, centres it and
 * runs it modally. A null window or a failed creation calls creation_failed_.
 */
#include "mainwindow/window_opener/window_opener.h"

#include "ui/dialogs.h"

namespace window_opener {

WindowOpener::WindowOpener(ui::Window& owner, std::function<void()> creation_failed)
    : owner_(owner), creation_failed_(std::move(creation_failed)) {}

void WindowOpener::RegisterWindow(WindowKind window, WindowFactory factory) {
  // Registering the same kind again replaces the earlier factory.
  factories_[window] = std::move(factory);
}

void WindowOpener::RegisterAction(WindowKind window, OpenAction action) {
  actions_[window] = std::move(action);
}

bool WindowOpener::Open(const std::string& notification, ui::Control& sender) {
  const std::optional<WindowCommand> command = WindowOfCommand(notification, sender.Name());
  if (!command) return false;
  const OpenRequest request{*command, sender};
  // An action registered for a kind wins over a factory registered for the same kind.
  if (auto action = actions_.find(command->window); action != actions_.end()) {
    action->second(request);
    return true;
  }
  auto factory = factories_.find(command->window);
  if (factory == factories_.end()) return false;
  std::unique_ptr<ui::Window> window = factory->second(request);
  // A null window still counts as handled (true), after creation_failed_ has been told.
  if (!window) {
    if (creation_failed_) creation_failed_();
    return true;
  }
  // The modal result is not used here.
  RunOwned(*window, command->title);
  return true;
}

int WindowOpener::RunOwned(ui::Window& window, const std::string& title) {
  if (!window.Create(&owner_, ui::WindowOptions{title})) {
    if (creation_failed_) creation_failed_();
    return -1;
  }
  // Centring comes after Create, once the window exists under its owner.
  window.CenterWindow();
  return ui::RunModal(window, &owner_);
}

}  // namespace window_opener
