# Administration windows: roles, tablespaces, monitors, server information, statistics.
