// What an ending or reset instance does with its Basic file numbers.
#pragma once

class zelInstance;

// Closes every open file of the instance without raising.
void CloseAllFiles(zelInstance* instance);
// Frees the instance's file-number table (after CloseAllFiles).
void DestroyFileTable(zelInstance* instance);
