#pragma once

/// What the program sets on the application before it makes its window: the title "Zelkomo" and
/// the classic Windows look of the controls. The tests call it too, so they see the program's window.
void SetUpApplication();
