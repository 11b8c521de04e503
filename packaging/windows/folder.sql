# When the actions of packaging/windows/addrpeek.wxs.in that remember the folder run, which wixl
# cannot say, one query a line for msibuild -q (.ci/release leaves out these lines): the folder
# given on the command line saved just before AppSearch (50) reads the remembered one and put back
# just after it, in both sequences; Apps & Features' InstallLocation set once CostFinalize (1000)
# has made INSTALLDIR a path.
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SaveGivenFolder', 'INSTALLDIR', 49)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreGivenFolder', 'GIVEN_INSTALLDIR', 51)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('SetInstallLocation', 1001)
INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('SaveGivenFolder', 'INSTALLDIR', 49)
INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreGivenFolder', 'GIVEN_INSTALLDIR', 51)
