// Resource ids of Harbour Demo.
#pragma once

#define IDI_HARBOUR 1
