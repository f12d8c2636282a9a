// The interface of the "Error" component class: the error list of one thread
// (service 1), optionally logging each error to a text file.
#pragma once
#include "kv/KvComponent.h"

class KvStringBase;

class ErrorList : public KvComponent {
public:
    virtual KvStatus Clear() = 0;                                                       // 27
    virtual KvStatus SetLogFile(const char* path) = 0;                                  // 28
    virtual KvStatus CloseLogFile() = 0;                                                // 29
    virtual KvStatus AddError(int16_t code, KvStringBase* message, KvStringBase* source) = 0; // 30
    virtual KvStatus GetFirstError(int32_t* code, KvStringBase** message, KvStringBase** source) = 0; // 31
    virtual KvStatus GetNextError(int32_t* code, KvStringBase** message, KvStringBase** source) = 0;  // 32
    virtual KvStatus GetLastError(int32_t* code, KvStringBase** message, KvStringBase** source) = 0;  // 33
    virtual KvStatus WriteToFile(const char* path) = 0;                                 // 34
};
