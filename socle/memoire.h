// memoire.h - the module's one answer to an exhausted heap.
#pragma once

// Prints "pb malloc" and ends the process with -1. From any thread: when
// several fail at once, one prints and ends the process, the others wait
// for the end.
[[noreturn]] void plusDeMemoire();
