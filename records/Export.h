#pragma once
// Marks the module's exported classes and functions; everything else in the module is hidden.
#define VODIDUVOR_API __attribute__((visibility("default")))
