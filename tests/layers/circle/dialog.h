#pragma once
#include "circle/window.h"

struct Dialog : Window {};
