// pliage.h - the folding of names, which the register's rules share with
// the clerk's searches: it lives with the module (part2/pliage.h).
#pragma once

#include "part2/pliage.h"
