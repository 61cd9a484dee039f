"""The automation scripts the whole-process benchmarks drive the wizard with, on both targets."""

# Click Uninstall, wait for the completion state, then Finish.
RUN_SCRIPT = """[Vantrel.exe]
timeout 3600
wait-enabled 1004
click 1004
wait-visible 1009
click 1009
wait-closed
"""
# The welcome page painted once, then closed.
START_SCRIPT = """[Vantrel.exe]
wait-painted
close
"""
