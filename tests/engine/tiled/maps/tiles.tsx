<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="tiles" tilewidth="48" tileheight="48" spacing="2" margin="1" tilecount="8" columns="4">
 <image source="tiles.png" width="199" height="99"/>
 <tile id="3">
  <properties>
   <property name="prototype" value="coin"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="prototype" value=""/>
   <property name="note">line one
line two</property>
  </properties>
 </tile>
</tileset>
