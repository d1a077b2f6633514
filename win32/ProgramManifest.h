// The application manifest every program carries, for the resource
// compiler: the loader reads resource 1 of type 24 (RT_MANIFEST) of a
// program file. It asks for no elevation (the build tool may rewrite the
// level="asInvoker" text in a setup's copy), declares the windows aware of
// each monitor's DPI, the common controls of version 6 and the systems the
// programs are made for (Windows 7, 8, 8.1 and 10/11, in this order). The
// file is kept without indentation: the setup program's size is limited.
#pragma once

#define PROGRAM_MANIFEST_RESOURCE_ID 1
#define PROGRAM_MANIFEST_RESOURCE_TYPE 24
