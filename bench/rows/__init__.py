"""The rows of bench/run.py: what each program runs on and against, how a row is measured, and how the rows
are shown."""
