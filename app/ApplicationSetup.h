#pragma once

/// What the program sets on the application before it makes its window: the title "Zelkomo", the
/// classic Windows look of the controls, and no settings file for Qt's own dialogs. The tests call it too, so
/// they see the program's window.
void SetUpApplication();
