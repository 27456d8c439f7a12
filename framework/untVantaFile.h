// The line reader of sectioned text files.
#pragma once
