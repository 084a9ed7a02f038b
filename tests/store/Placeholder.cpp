// Replaced by the store's tests.
