// What the output channel does for a channel to a file: the file's output column and
// line width, and the one write of the collected text at the end of the statement.
#pragma once
#include <cstdint>
#include <string>

class zelContext;
struct OutputChannel;

// Adds appended characters to the file's column (a free number adds nothing).
void AddToFileColumn(zelContext* context, int16_t fileNumber, size_t length);
// The file's column, and its line width (0: no wrapping).
void FileColumnAndWidth(zelContext* context, int16_t fileNumber, uint16_t* column, uint16_t* width);
void ResetFileColumn(zelContext* context, int16_t fileNumber);
// Writes the statement's text to its file; the Basic error, or 0.
int16_t FlushFileChannel(zelContext* context, OutputChannel& channel);
