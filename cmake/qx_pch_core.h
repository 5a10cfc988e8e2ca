#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#endif
