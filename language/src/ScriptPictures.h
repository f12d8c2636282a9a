// The references scripts hold on pictures and cursors. A picture object is the forms
// engine's picture handle, a cursor object a cursor record; whoever hands one to a
// script (LoadPicture, LoadCursor, a control's picture or cursor member) gives it one
// reference, and the last script reference that goes frees the picture or the record.
// A control given a picture or cursor keeps its own.
#pragma once

namespace kvlang {

void ScriptPictureAddRef(void* picture);
void ScriptPictureDecRef(void* picture);
void ScriptCursorAddRef(void* cursor);
void ScriptCursorDecRef(void* cursor);

}  // namespace kvlang
