#include "tools/model_writer.h"
