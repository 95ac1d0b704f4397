#pragma once
// The toolkit's own texts in Chinese: the standard buttons of message boxes
// and dialogs ("是", "否", "确定", "取消") and its other built-in captions come
// from Qt's translation of its base module, looked for in the program
// folder's translations/ and then in Qt's own translations folder.

namespace platform::ui {

// Installs the translation into the running application once; false when no
// file was found (the toolkit's texts then stay English).
bool installChineseToolkitTexts();

}  // namespace platform::ui
