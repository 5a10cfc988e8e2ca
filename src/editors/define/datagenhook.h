#pragma once
// The test-data generator lives in a higher library; the table and view
// windows open it through this hook, which that library sets at start-up.
// Without a hook their generate command stays disabled.

#include <QString>

#include <functional>

class TfrmObject;

using TDataGenerateHook = std::function<void(TfrmObject *Owner, const QString &Schema, const QString &ObjectName)>;
void SetDataGenerateHook(TDataGenerateHook hook);
const TDataGenerateHook &DataGenerateHook();
