# The system PATH entry of the program's folder, which wixl's descriptor cannot say: a row of the
# Environment table and the two standard actions that apply it, one query a line for msibuild -q
# (.ci/release leaves out these lines). The row's name says: set on install (=), taken away on
# removal (-), the system's variable, not the user's (*); its value [~];[INSTALLDIR] appends the
# folder to the value there, and removal takes away only what it appended.
CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Path')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)
