# Data tools: backup and restore, the COPY loader, test data, object comparison.
