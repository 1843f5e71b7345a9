// A small 3DS writer for test fixtures and the bundled examples.
#pragma once
